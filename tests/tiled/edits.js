// Edits an exported map inside Tiled, through Tiled's own scripting API, the
// way a user would with the stamp and the flip keys: loaded as an extension,
// it reads FILE.vedit as the TMX map it is, edits it, and `tiled
// --export-map` saves the result as Tiled saves any map.
function layerNamed(map, name) {
  for (var i = 0; i < map.layerCount; ++i) {
    if (map.layerAt(i).name == name) return map.layerAt(i);
  }
  throw new Error("no layer " + name);
}

function tilesetNamed(map, name) {
  return map.tilesets.filter(function (tileset) { return tileset.name == name; })[0];
}

tiled.registerMapFormat("vantoedit", {
  name: "Map edited as a user would",
  extension: "vedit",
  read: function (fileName) {
    var map = tiled.mapFormat("tmx").read(fileName);
    var tiles = layerNamed(map, "tiles");
    var priority = layerNamed(map, "priority");
    var edit = tiles.edit();
    // Copy the 4 x 3 cells at (0, 0) to (10, 20), flips and all.
    for (var y = 0; y < 3; ++y) {
      for (var x = 0; x < 4; ++x) edit.setTile(10 + x, 20 + y, tiles.tileAt(x, y), tiles.flagsAt(x, y));
    }
    // Flip cell (5, 5) horizontally and cell (6, 5) vertically.
    edit.setTile(5, 5, tiles.tileAt(5, 5), tiles.flagsAt(5, 5) ^ Tile.FlippedHorizontally);
    edit.setTile(6, 5, tiles.tileAt(6, 5), tiles.flagsAt(6, 5) ^ Tile.FlippedVertically);
    // The same tile number from palette 2's tileset at (7, 7).
    edit.setTile(7, 7, tilesetNamed(map, "palette 2").tile(tiles.tileAt(7, 7).id), tiles.flagsAt(7, 7));
    edit.apply();
    // Mark cell (8, 8) for priority and clear the mark of cell (9, 8).
    var marks = priority.edit();
    marks.setTile(8, 8, tilesetNamed(map, "priority").tile(0));
    marks.setTile(9, 8, null);
    marks.apply();
    return map;
  },
});
