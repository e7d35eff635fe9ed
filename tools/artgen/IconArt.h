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

    // A white-gloved hand pointing up, about 192 pixels tall at scale 1, drawn around the context's
    // origin; returns nothing, the fingertip sits at (FingerTipX, FingerTipY) before tilting.
    static void DrawHand(Canvas& c);
    static constexpr double FingerTipX = 84.0;
    static constexpr double FingerTipY = 18.0;
};

} // namespace artgen
