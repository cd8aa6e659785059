#include <httplib.h>
#include <thread>
