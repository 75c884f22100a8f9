// The planner's version, as its banners show it ("Version 3.0"). The build
// reads it from here for the package.
#pragma once

#define VOLDRIN_VERSION_TEXT "3.0"
