#pragma once
// The fastest race: which clicks of keys 2, 1 and 3 between race ticks reach
// the target distance in the fewest ticks without blowing the engine. One
// header for the whole of it: the car and its plans, the clicks between two
// ticks, the search, the checks on it, the bound, the race along its way, the
// script, and all of them in one call.

#include "tools/fastest/bound.h"
#include "tools/fastest/brute.h"
#include "tools/fastest/car.h"
#include "tools/fastest/fastest.h"
#include "tools/fastest/follow.h"
#include "tools/fastest/generator.h"
#include "tools/fastest/script.h"
#include "tools/fastest/search.h"
#include "tools/fastest/words.h"
