#pragma once

// What only tests call of Thread: a stand-in for pthread_create, to make a thread's start fail.

#include "Runtime/Utilities/Thread.h"

// Replaces pthread_create for the following Thread::Run calls (null restores it).
void SetThreadCreateFunctionForTests(Thread::CreateFunction create);
