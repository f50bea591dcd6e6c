// How one of the program's own dialogs ended: by the button that hands its values out
// ("Save", "OK", "Insert", "Select"), or any other way (Cancel, Escape, the window's
// close button), which hands nothing out.
#pragma once

namespace lark::desk {

enum class DialogResult { Cancelled, Accepted };

}  // namespace lark::desk
