#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the toolbar's pictures (24 x 24): the go-to-first and go-to-last buttons red, the previous and
# next buttons blue, the thumbnail grid, the EXIF "i" and the keyboard of "Teclas". Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
rojo='#c62828'; azul='#1e5bc6'; gris='#455a64'
lienzo=(-size 24x24 xc:none -strokewidth 1)
convert "${lienzo[@]}" -fill "$rojo" -stroke '#7f0000' -draw 'rectangle 4,5 6,18' -draw 'polygon 19,5 19,18 8,11.5' btnPrimera.png
convert "${lienzo[@]}" -fill "$azul" -stroke '#0d2f73' -draw 'polygon 16,5 16,18 6,11.5' btnAnterior.png
convert "${lienzo[@]}" -fill "$azul" -stroke '#0d2f73' -draw 'polygon 8,5 8,18 18,11.5' btnSiguiente.png
convert "${lienzo[@]}" -fill "$rojo" -stroke '#7f0000' -draw 'polygon 5,5 5,18 16,11.5' -draw 'rectangle 17,5 19,18' btnUltima.png
convert "${lienzo[@]}" -fill "$gris" -stroke none \
    -draw 'rectangle 3,3 10,10' -draw 'rectangle 13,3 20,10' -draw 'rectangle 3,13 10,20' -draw 'rectangle 13,13 20,20' \
    btnThumbNail.png
convert "${lienzo[@]}" -fill "$azul" -stroke none -draw 'circle 11.5,11.5 11.5,1.5' \
    -fill white -draw 'rectangle 10,10 13,18' -draw 'rectangle 10,5 13,7' btnExif.png
convert "${lienzo[@]}" -fill "$gris" -stroke none -draw 'roundrectangle 1,6 22,18 2,2' -fill white \
    -draw 'rectangle 3,8 5,10' -draw 'rectangle 7,8 9,10' -draw 'rectangle 11,8 13,10' -draw 'rectangle 15,8 17,10' \
    -draw 'rectangle 19,8 20,10' -draw 'rectangle 3,12 5,14' -draw 'rectangle 7,12 16,14' -draw 'rectangle 18,12 20,14' \
    btnTeclas.png
