#pragma once
// The seams through which the framework and the bridge reach the game above them: the session
// the HTTP utility reads (the account store), the sound of a button click, the game's layout
// element types, the listener that uploads the user information after a change of language,
// the own event service behind the analytics entry point, and the account the progress layer
// syncs through. The application installs them once at launch, before anything else runs; tests
// that need the whole game call the same function.
void installGameHooks();

// The builders of the game's layout element types (element_types.cpp).
void registerGameElementTypes();
