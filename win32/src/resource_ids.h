// Resource identifiers shared by gearspan.rc and the code that loads them.
#pragma once

// The background picture's pixels, decoded from resources/background.jpg at build time.
#define IDB_BACKGROUND 100
