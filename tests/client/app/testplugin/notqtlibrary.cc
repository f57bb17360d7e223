// A shared library without toolkit plug-in metadata.
extern "C" __attribute__((visibility("default"))) int kivtestNotQt()
{
    return 1;
}
