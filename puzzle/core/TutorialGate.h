// Tessary::TutorialGate — what the board, the tray and the wand ask of the tutorial.
//
// The interface's tutorial view implements it and provides it while it is the scene's tutorial
// (engine::Provided<TutorialGate>), so the puzzle core never depends on interface code.
#pragma once

namespace Tessary {

class Block;
class Tile;
class TraySlot;

class TutorialGate {
public:
    virtual bool IsTutorialActive() const = 0;          // showing a step on a level it is available for
    virtual bool IsTutorialHidingMoreSlots() const = 0; // the tray hides its "more slots" button
    // The board's gates: true lets the tap proceed.
    virtual bool TryHandleBlockClick(const Block* block) = 0;
    virtual bool TryHandleTraySlotClick(const TraySlot* slot) = 0;
    virtual bool TryHandleTileClick(const Tile* tile) = 0;

protected:
    ~TutorialGate() = default;
};

} // namespace Tessary
