#pragma once
/// The Foundation part of the window layer.

#include "appkit/NSData.h"
#include "appkit/NSGeometry.h"
#include "appkit/NSLog.h"
#include "appkit/NSNotification.h"
#include "appkit/NSObject.h"
#include "appkit/NSString.h"
#include "appkit/NSThread.h"
#include "appkit/NSURL.h"
