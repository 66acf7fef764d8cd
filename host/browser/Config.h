#pragma once
/// The engine settings of the browser configuration, under its short include name.
#include "browser/zcef/Config.h"
