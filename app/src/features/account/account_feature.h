#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::account {

// The account screens: the Profile tab's panel, the profile and settings dialog with the
// school picker, and the help and legal page.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::account
