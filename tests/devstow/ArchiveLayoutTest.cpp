#include "devstow/ArchiveLayout.h"
#include <gtest/gtest.h>
