// tool-libs: platform
int main()
{
    return 0;
}
