"""Prints a Touchstone file as scikit-rf understands it: on each line the frequency in Hz, then the real and imaginary
parts of S11 or of S11, S21, S12 and S22, referred to 50 ohms."""

import contextlib
import sys

import numpy

# Debian 12's scikit-rf still uses these aliases, which its NumPy has dropped.
numpy.complex, numpy.float, numpy.int = complex, float, int

with contextlib.redirect_stdout(sys.stderr):
    import skrf

network = skrf.Network(sys.argv[1])
assert (network.z0 == 50).all()
for hz, matrix in zip(network.f, network.s):
    print(hz, *(part for value in matrix.T.flat for part in (value.real, value.imag)))
