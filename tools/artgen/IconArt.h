// Icons and decorations: the three boosters, the tutorial's pointing hand, the lock, the ribbon,
// stars, sparkles, soft circles and rays, the settings gear, sound, music and vibration icons,
// the arrow and the first-launch tap button.
#pragma once

namespace artgen {

class Canvas;
class OutputSet;

class IconArt {
public:
    static void Generate(OutputSet& out);

    // A white-gloved hand pointing up in a 192-pixel box at the context's origin; the fingertip is
    // at (FingerTipX, FingerTipY) of that box.
    static void DrawHand(Canvas& c);
    static constexpr double FingerTipX = 84.0;
    static constexpr double FingerTipY = 18.0;
};

} // namespace artgen
