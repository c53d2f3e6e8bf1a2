# cmake -DIMAGE=<file.so> -P WriteImageRecord.cmake: writes the record the player checks an
# ahead-of-time image and its assembly (<file>, the image's name without .so) against before the runtime
# maps it (<file.so>.digest: one line "SIZE SHA256 ASSEMBLY-SHA256"),
# so that a program run on the build's managed folder (kdata, the tests) finds its images recorded as a
# bundle's are. Such a record has no CRC-32C checksum (kdata bundle adds it to the records it writes):
# the player then takes the image's digest at its start, and kdata bundle refuses an image that differs
# from it.
file(SIZE "${IMAGE}" _size)
file(SHA256 "${IMAGE}" _digest)
string(REGEX REPLACE "\\.so$" "" _assembly "${IMAGE}")
file(SHA256 "${_assembly}" _assembly_digest)
file(WRITE "${IMAGE}.digest" "${_size} ${_digest} ${_assembly_digest}\n")
