#pragma once

#include <cstddef>

// The binding groups of the managed engine API, generated from InternalCalls.manifest.

// Hands the fixed list of the twelve registration functions to the script host (before start-up).
void InstallScriptBindings();
// What the process calls once at start, before the player's start-up stages: the script host's classes,
// the bindings, then the script host into ScriptHost, ManagedWrapperHost and the script-runtime stages.
void InstallScriptRuntime();
// Collision messages reach scripts as managed Collision objects (part of InstallScriptRuntime).
void InstallPhysicsScriptConverters();
// Character controllers' shape hits reach scripts as "OnControllerColliderHit".
void InstallControllerHitSender();
// Lets shader script passes call their behaviour scripts (part of InstallScriptRuntime).
void InstallScriptPassHost();

// The registration functions, in start-up order.
void ExportBaseClass();
void ExportAnimations();
void ExportGraphics();
void ExportGUI();
void ExportGUIUtility();
void ExportHandles();
void ExportMath();
void ExportNetworking();
void ExportNewDynamics();
void ExportScriptAssets();
void ExportUtils();
void ExportiPhoneInput();

// The native peers of managed GUI styles alive now (made and not yet freed).
size_t CountLiveGUIStylePeers();
