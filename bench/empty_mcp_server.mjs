// The yardstick of Plivet's start as an MCP server: one that offers nothing, on the official SDK.
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';

await new McpServer({ name: 'empty', version: '1' }).connect(new StdioServerTransport());
