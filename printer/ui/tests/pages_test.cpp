#include "mui_fixture.h"
