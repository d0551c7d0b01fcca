#pragma once

// The info strings' names and fields, which the runtime's extension reader shares.
#include "model/InfoStrings.h"
