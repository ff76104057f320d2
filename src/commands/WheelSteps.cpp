// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/WheelSteps.h"

namespace lumetra {

int WheelSteps::fSumar(int intAngulo)
{
    // A turn the other way starts afresh instead of first paying back what was left over.
    if ((intAngulo > 0 && m_intResto < 0) || (intAngulo < 0 && m_intResto > 0))
        m_intResto = 0;
    m_intResto += intAngulo;
    const int intPasos = m_intResto / 120;
    m_intResto -= intPasos * 120;
    return intPasos;
}

} // namespace lumetra
