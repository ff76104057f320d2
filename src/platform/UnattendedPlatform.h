// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real desktop for a run nobody watches (the start-up measurement, the stepping benchmark):
// messages go to standard error and take their default answer; everything else is the desktop's.

#include "platform/QtPlatform.h"

#include <cstdio>

namespace lumetra {

class UnattendedPlatform : public QtPlatform {
public:
    MsgResult fMsgBox(
        const QString& strTexto, MsgIcon, MsgButtons, MsgResult defaultButton, const QString&) override
    {
        std::fprintf(stderr, "%s\n", strTexto.toLocal8Bit().constData());
        return defaultButton;
    }
};

} // namespace lumetra
