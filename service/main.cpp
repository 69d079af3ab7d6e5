/*
 * Passes the command line to runService and exits with its result.
 */
#include "Service.h"

int main(int argc, char **argv)
{
    return runService(argc, argv);
}
