// The text engine's services as the text object reaches them: painters on
// the screen (for measuring) and on render surfaces, the layout, the
// drawing of laid-out text and its formatting by class id, and the pictures
// of picture bullets the painters draw. Registered once at start-up; tools
// and tests that draw text register them too.
#pragma once

// Registers the services (idempotent) / takes them away again.
void RegisterTextEngineServices();
void UnregisterTextEngineServices();
