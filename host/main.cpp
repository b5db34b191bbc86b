/*
 * Passes the process arguments to runApp and returns its exit code.
 */
#include "app/main.h"

int main(int argc, char **argv)
{
    return nestara::runApp(argc, argv);
}
