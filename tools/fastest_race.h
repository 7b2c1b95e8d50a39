#pragma once
// The fastest race: which clicks of keys 2, 1 and 3 between race ticks reach
// the target distance in the fewest ticks without blowing the engine. One
// header for the whole of it: the car and its plans, the clicks between two
// ticks, the search, the checks on it, the bound, the race along its way and
// the script.

#include "tools/fastest_bound.h"
#include "tools/fastest_brute.h"
#include "tools/fastest_car.h"
#include "tools/fastest_follow.h"
#include "tools/fastest_script.h"
#include "tools/fastest_search.h"
#include "tools/fastest_words.h"
