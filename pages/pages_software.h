// The software-update page opened from the more-features page.
// RegisterPagesSoftware gives that page its maker. UI thread only.
#pragma once

namespace pages {

void RegisterPagesSoftware();

}  // namespace pages
