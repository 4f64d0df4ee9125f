#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::auth {

// The sign-in page, the password recovery page and the delete-account page, plus the
// palette's "Sign in" and "Sign out".
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::auth
