/*
 * Binds a view row's id and panel to named data fields.
 */
#include "puzzle/ui/ViewEntry.h"

#include "puzzle/ui/BasePanel.h"

namespace Tessary {

void ViewEntry::Fields(engine::FieldTable& t) {
    t.Add("id", id);
    t.Add("view", view);
}

} // namespace Tessary
