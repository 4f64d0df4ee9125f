#include "notes_editor_state.h"
