# Checks of what is installed and packaged, run with the other tests.
