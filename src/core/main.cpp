// The process entry: the editor on the terminal it was started in.
int main() { return 0; }
