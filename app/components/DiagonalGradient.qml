import QtQuick
import QtQuick.Shapes
import QavVozu

// A fill from `from` at the top left to `to` at the bottom right, as on headers and the lock.
// `bottomRadius` rounds the two bottom corners (header panels).
Shape {
    id: shape
    property color from: QavTheme.primary
    property color to: QavTheme.primaryDark
    property real bottomRadius: 0
    readonly property real r: Math.min(bottomRadius, width / 2, height)

    Behavior on from { ColorAnimation { duration: QavTheme.scheme.animationMs } }
    Behavior on to { ColorAnimation { duration: QavTheme.scheme.animationMs } }

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: shape.width; y2: shape.height
            GradientStop { position: 0; color: shape.from }
            GradientStop { position: 1; color: shape.to }
        }
        startX: 0; startY: 0
        PathLine { x: shape.width; y: 0 }
        PathLine { x: shape.width; y: shape.height - shape.r }
        PathArc { x: shape.width - shape.r; y: shape.height; radiusX: shape.r; radiusY: shape.r }
        PathLine { x: shape.r; y: shape.height }
        PathArc { x: 0; y: shape.height - shape.r; radiusX: shape.r; radiusY: shape.r }
        PathLine { x: 0; y: 0 }
    }
}
