#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::import {

// Importers of cards made elsewhere: Anki packages and folders of unit CSV files.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::import
