#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::library {

// The Library tab with its tiles, calendar bar, editors, organizer and move dialogs, and the
// study reminders (the calendar sync service and the study-plan calendar file).
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::library
