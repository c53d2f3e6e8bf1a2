#pragma once

// RegisterGUIClasses: enters the GUI library's classes (the GUI layer and the retained elements), with
// the script host's and the fonts' classes they build on, into the class registry.

void RegisterGUIClasses();
