/*
 * Keeps the import bar's percentage as a tick count times a step. SetUpProgress fixes the step
 * that later ProgressStep calls multiply, and nothing is painted when the seam offers no bar.
 */
#include "capture/parse/parse_progress.h"

#include <algorithm>
#include <cmath>

#include "capture/common/import_prog.h"
#include "capture/parse/parse_seam.h"
#include "capture/parse/parse_state.h"
#include "platform/ui/basic_controls.h"
#include "platform/vb/numbers.h"

namespace capture {

namespace {

constexpr std::int32_t kBlue = 0xFF0000;  // &H00BBGGRR

std::int16_t Painted(float pct) { return static_cast<std::int16_t>(vb::Round(pct, 0)); }

}  // namespace

void ShowProgressPercent(const std::int16_t& n) {
    ui::PictureBox* bar = Seam().ProgressBar();
    if (!bar) return;
    bar->ForeColor(kBlue);
    PaintProgBar(*bar, n);
}

void ProgressStep() {
    const float old = gsngProgressPct;
    // Held at the type's maximum, since a wrapped, negative count would send the percentage below
    // zero.
    if (giProgressTicks < 32767) ++giProgressTicks;
    gsngProgressPct = static_cast<float>(giProgressTicks) * gsngProgressStep;
    if (gsngProgressPct >= 100) gsngProgressPct = 100;
    if (!(gsngProgressPct < old)) ShowProgressPercent(Painted(gsngProgressPct));
}

void AdvanceProgress(const std::string& text, bool /*alreadySaved*/) {
    Seam().ShowResource(text);
    ProgressStep();
}

void SetUpProgress(std::int32_t expected) {
    // Three expected references give 33.33 a step; none gives 100 and avoids dividing by zero.
    float step = expected < 1 ? 100.0f : static_cast<float>(vb::Round(100.0 / expected, 2));
    // A very large count rounds to 0, as 100 / 30000 does, and the bar would never move.
    if (step == 0) step = 1;
    gsngProgressStep = step;
    giProgressTicks = 1;
    gsngProgressPct = static_cast<float>(std::min(100.0, vb::Round(step, 1)));
    ShowProgressPercent(Painted(gsngProgressPct));
}

}  // namespace capture
