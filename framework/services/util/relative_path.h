#pragma once
// Whether a name taken from outside (an archive entry, the rest of an address) stays inside the
// folder it is joined to: not empty, relative, no ".." segment, no backslash, no NUL and no drive
// letter ("C:..."). A trailing "/" (a folder entry) is allowed; "." and empty segments are too,
// they name the folder itself.
#include <string_view>

namespace zorva {

bool isSafeRelativePath(std::string_view name);

}  // namespace zorva
