#pragma once

// RegisterAudioClasses: enters the audio manager, clips, sources and listeners, with the classes below
// them, into the class registry's callback list. Programs call it before Object::InitializeAllClasses;
// later calls do nothing.

void RegisterAudioClasses();
