// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns wheel angles into whole steps: one step per 120 units (one notch of a common wheel),
// accumulated, so the many small events of a touchpad make the same steps as a wheel and never
// one step each.

namespace lumetra {

class WheelSteps {
public:
    // Adds an angle (positive away from the user) and returns the whole steps now due, signed.
    int fSumar(int intAngulo);
    void fReiniciar() { m_intResto = 0; }

private:
    int m_intResto = 0;
};

} // namespace lumetra
