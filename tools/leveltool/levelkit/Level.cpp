/*
 * Compares block and tile colours cell by cell and stops at the first mismatch.
 */
#include "levelkit/Level.h"

namespace levelkit {

bool Level::StartsSolved() const {
    for (int cell = 0; cell < CellCount(); ++cell) {
        if (shuffle[cell] != 0 && shuffle[cell] != complete[cell]) {
            return false;
        }
    }
    return true;
}

} // namespace levelkit
