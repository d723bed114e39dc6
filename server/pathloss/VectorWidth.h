// The widest vectors the path-loss server's profile loops use. Each wider form does the very
// operations of the narrower one, lane by lane and in the same order (a product fused into a sum
// exactly where the narrower form fuses it), so that every width gives a profile's heights the
// same bits; the narrower forms stay as the reference the wider are held to.
#pragma once

namespace pathloss {

// 512: AVX-512 (eight doubles at once), 256: AVX2 with fused multiply-add (four), 0: the plain
// loops. What the processor has up to the AVX2 forms, the AVX-512 ones where
// ORBALYX_VECTOR_WIDTH=512 asks for them (vectorunits::WidthFor), less where
// ORBALYX_PLAIN_VECTORS=1 asks for the plain loops or ORBALYX_VECTOR_WIDTH=0 caps the width, and
// never beyond LimitVectorWidth's cap.
int VectorWidth();

// Caps the width for the rest of the process (a test or a bench setting the reference forms
// beside the widest); a cap above what the processor has changes nothing.
void LimitVectorWidth(int bits);

}  // namespace pathloss
