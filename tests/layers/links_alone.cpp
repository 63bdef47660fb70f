// Linked with every object of one layer library and only the layers it declares: the link
// fails when the layer needs a symbol of a layer above it.
int main() { return 0; }
