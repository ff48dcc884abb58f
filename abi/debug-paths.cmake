# Included at the end of project() in the build scripts/abi.sh reads the
# interface from (CMAKE_PROJECT_INCLUDE): its debug information names the
# tree's files from the tree's root, as the baseline does. abidw orders a
# translation unit's declarations by the paths of their files, so a tree whose
# path sorts after /usr (the standard library's headers) would otherwise write
# them in another order than one whose path sorts before it.
add_compile_options("-fdebug-prefix-map=${CMAKE_SOURCE_DIR}/=")
