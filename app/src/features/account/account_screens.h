#pragma once

namespace tavora::account {

// The help and legal page, opened from the Profile tab and the settings dialog.
inline constexpr char kLegalSupportScreen[] = "legalSupport";

} // namespace tavora::account
