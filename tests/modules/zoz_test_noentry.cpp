// A module without the registration entry point: it must be refused, and closed again.

extern "C" __attribute__((visibility("default"))) int ZozTestNoEntry()
{
    return 7;
}
