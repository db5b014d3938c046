// A shared library with a version record, read back by the version reader tests.
extern "C" __attribute__((visibility("default"))) int zxVersionTestLibraryAnswer()
{
    return 42;
}
