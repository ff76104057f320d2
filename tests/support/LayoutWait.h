// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for the panel's deferred layout by its signal, not by the clock: a loaded machine may run
// the timer late, and a wait shorter than the timer proves nothing.

#include "viewer/ViewPanel.h"

#include <QSignalSpy>

namespace lumetra::test {

// Runs the window's events until no deferred layout is armed or postponed any more. False when one
// is still pending after ten seconds.
inline bool fEsperarDistribucion(ViewPanel& panel)
{
    QSignalSpy hecha(&panel, &ViewPanel::layoutDone);
    while (panel.layoutPending())
        if (!hecha.wait(10000))
            return false;
    return true;
}

} // namespace lumetra::test
