#pragma once

// InstallGUIHooks: the GUI's entries in the player loop (the frame's events after the physics update,
// one repaint after the cameras, the text mesh cache's ageing and flush), the script host's registration
// of behaviours with a GUI method, and the input events' queue.

void InstallGUIHooks();
void UninstallGUIHooks();
