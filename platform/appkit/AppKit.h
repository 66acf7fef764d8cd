#pragma once
/// The window layer: AppKit's window classes over GTK 3, and NSWorkspace over GIO.

#include "appkit/Foundation.h"
#include "appkit/NSApplication.h"
#include "appkit/NSBundle.h"
#include "appkit/NSView.h"
#include "appkit/NSWindow.h"
#include "appkit/NSWindowController.h"
#include "appkit/NSWindowDelegate.h"
#include "appkit/NSWorkspace.h"
