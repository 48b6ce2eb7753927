# The gallery's examples (docs/gallery.md): built and recorded in the tree
# (examples/in_tree.cmake), and in the web build each a page of its own (web/gallery.cmake).
set(GALLERY_EXAMPLES bouncing_shapes palette_cycling starfield move_with_keys text_scroller fire)
