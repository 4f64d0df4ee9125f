#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::import {

// The quick capture sheet under the shell's capture screen (args "quickNote", "text"), also
// found by searching for it.
void registerCaptureScreen(FeatureRegistry& registry);

} // namespace tavora::import
